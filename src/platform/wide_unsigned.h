#pragma once
// The clocks turn nanoseconds into retraces and timer units through products that overflow 64
// bits; g++ and clang both have a 128-bit integer for them (`__extension__`: not standard C++).

namespace zulan {

__extension__ typedef unsigned __int128 WideUnsigned;

}  // namespace zulan
