// The replay's range coder: whatever the encoder is given comes back out of the decoder, in the
// same order, and a decoder given bytes no encoder wrote says so instead of reading past them.
#include "replay/range_coder.h"

#include "replay/call_coding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace zulan::replay {
namespace {

// One coded value of each kind the replay uses, with a model of its own per kind.
struct Models {
    std::array<Prob, 4> bits;
    NumberModel number, signedNumber;
    ByteModel byte;
    Models() { bits.fill(EvenProb); }
};

struct Value {
    enum Kind { Bit, Number, Signed, Byte, Direct } kind;
    uint64_t v;
    int width = 0;  // Direct
};

template <typename Coder>
uint64_t Code(Coder& coder, Models& m, const Value& value, int index) {
    switch (value.kind) {
        case Value::Bit: return CodeBit(coder, m.bits[index % 4], value.v != 0);
        case Value::Number: return CodeNumber(coder, m.number, value.v);
        case Value::Signed:
            return static_cast<uint64_t>(CodeSigned(coder, m.signedNumber, static_cast<int64_t>(value.v)));
        case Value::Byte: return CodeByte(coder, m.byte, static_cast<uint8_t>(value.v));
        case Value::Direct: return coder.Direct(value.v, value.width);
    }
    return 0;
}

std::vector<uint8_t> Encode(const std::vector<Value>& values) {
    RangeEncoder encoder;
    Models m;
    encoder.Start();
    for (size_t i = 0; i < values.size(); ++i) Code(encoder, m, values[i], static_cast<int>(i));
    encoder.Finish();
    return encoder.Bytes();
}

std::vector<Value> Mixed(unsigned seed, size_t count) {
    std::mt19937_64 random(seed);
    std::vector<Value> values;
    for (size_t i = 0; i < count; ++i) {
        uint64_t r = random();
        switch (r % 5) {
            case 0: values.push_back({Value::Bit, (r >> 8) % 10 == 0}); break;  // mostly zeros
            case 1: values.push_back({Value::Number, r >> (8 + (r >> 3) % 56)}); break;
            case 2:
                values.push_back({Value::Signed, static_cast<uint64_t>(static_cast<int64_t>(r) >> ((r >> 4) % 64))});
                break;
            case 3: values.push_back({Value::Byte, r >> 56}); break;
            default: values.push_back({Value::Direct, r >> 30, 34}); break;
        }
    }
    return values;
}

TEST(RangeCoder, EveryValueComesBackInOrder) {
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    const std::vector<std::vector<Value>> cases = {
        {},
        {{Value::Bit, 1}},
        {{Value::Number, 0}, {Value::Number, 1}, {Value::Number, 2}, {Value::Number, 3}, {Value::Number, 255},
         {Value::Number, 256}, {Value::Number, uint64_t{1} << 63}, {Value::Number, max}},
        {{Value::Signed, 0}, {Value::Signed, static_cast<uint64_t>(-1)},
         {Value::Signed, static_cast<uint64_t>(std::numeric_limits<int64_t>::min())},
         {Value::Signed, static_cast<uint64_t>(std::numeric_limits<int64_t>::max())}},
        {{Value::Byte, 0}, {Value::Byte, 0xE0}, {Value::Byte, 0xFF}},
        {{Value::Direct, max, 64}, {Value::Direct, 0, 64}, {Value::Direct, 5, 3}},
        Mixed(1, 5000),
        Mixed(2, 20000),
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const std::vector<Value>& values = cases[c];
        std::vector<uint8_t> bytes = Encode(values);
        ASSERT_GE(bytes.size(), 5u);
        EXPECT_EQ(bytes[0], 0) << "a run starts with a zero byte";
        RangeDecoder decoder;
        Models m;
        decoder.Start(bytes.data(), bytes.size());
        for (size_t i = 0; i < values.size(); ++i) {
            uint64_t want = values[i].kind == Value::Bit ? (values[i].v != 0) : values[i].v;
            if (values[i].kind == Value::Direct && values[i].width < 64) want &= (uint64_t{1} << values[i].width) - 1;
            ASSERT_EQ(Code(decoder, m, values[i], static_cast<int>(i)), want) << "value " << i;
        }
        EXPECT_FALSE(decoder.Failed()) << "a whole run is read without going past its end";
    }
}

TEST(RangeCoder, ACertainBitCostsAlmostNothing) {
    // What a machine answers nearly every time (no key, the same mouse answer) must stay cheap:
    // a hundred thousand zeros and a few ones fit in a few dozen bytes.
    std::vector<Value> values(100000, Value{Value::Bit, 0});
    for (size_t i = 0; i < values.size(); i += 10000) values[i].v = 1;
    for (size_t i = 0; i < values.size(); ++i) values[i].kind = Value::Bit;
    RangeEncoder encoder;
    Prob p = EvenProb;
    encoder.Start();
    for (const Value& v : values) encoder.Bit(p, static_cast<int>(v.v));
    encoder.Finish();
    EXPECT_LT(encoder.Bytes().size(), 200u);
}

TEST(RangeCoder, ADecoderOnForeignBytesSaysSo) {
    std::vector<uint8_t> bytes = Encode(Mixed(3, 2000));
    std::vector<Value> values = Mixed(3, 2000);
    struct Case {
        const char* what;
        std::vector<uint8_t> input;
    };
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
    std::vector<uint8_t> leading = bytes;
    leading[0] = 1;
    const std::vector<Case> cases = {
        {"cut in half", cut},
        {"not starting with zero", leading},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RangeDecoder decoder;
        Models m;
        decoder.Start(c.input.data(), c.input.size());
        for (size_t i = 0; i < values.size(); ++i) Code(decoder, m, values[i], static_cast<int>(i));
        EXPECT_TRUE(decoder.Failed());
    }
}

TEST(RangeCoder, ANumberLengthNoEncoderWritesFailsTheDecoder) {
    // Lengths 65..127 have a place in the tree but no number has them: all ones select 127.
    std::vector<uint8_t> ones(64, 0xFF);
    ones[0] = 0;
    RangeDecoder decoder;
    NumberModel m;
    decoder.Start(ones.data(), ones.size());
    EXPECT_EQ(CodeNumber(decoder, m, 0), 0u);
    EXPECT_TRUE(decoder.Failed());
}

// A remote player's coming or going is coded as the other events are; a change no recorder
// writes fails the decoder, which hands the game a change it knows instead.
TEST(RangeCoder, ARemotePlayerChangeComesBackAndOneNoRecorderWritesFailsTheDecoder) {
    for (int code : {0, 1, 2, 3, 200}) {
        RangeEncoder encoder;
        CallCoding recorded;
        encoder.Start();
        HostEvent e{HostEvent::Kind::RemotePlayer};
        e.code = static_cast<int16_t>(code);
        recorded.CodeEvent(encoder, true, e);
        encoder.Finish();
        RangeDecoder decoder;
        CallCoding played;
        decoder.Start(encoder.Bytes().data(), encoder.Bytes().size());
        HostEvent out;
        EXPECT_TRUE(played.CodeEvent(decoder, false, out)) << code;
        EXPECT_EQ(out.kind, HostEvent::Kind::RemotePlayer) << code;
        EXPECT_EQ(decoder.Failed(), code >= RemotePlayerChanges) << code;
        EXPECT_EQ(out.code, code < RemotePlayerChanges ? code : 0) << code;
    }
}

// A run of n bytes carries at most CodedDecisionsAtMost(n) decisions, whatever its bytes: the decoder
// says it ran out (Failed) before more. Runs of zeros and of ones make the coder's likeliest answers
// over and over, each costing it the least; random bytes cost it more.
TEST(RangeCoder, ARunOfNBytesCarriesNoMoreDecisionsThanItsBound) {
    std::mt19937 random(5);
    for (const int fill : {0x00, 0xFF, -1}) {
        SCOPED_TRACE(fill);
        for (const size_t size : {size_t{5}, size_t{64}, size_t{4096}}) {
            std::vector<uint8_t> run(size, static_cast<uint8_t>(fill));
            if (fill < 0)
                for (uint8_t& b : run) b = static_cast<uint8_t>(random());
            run[0] = 0;
            RangeDecoder decoder;
            decoder.Start(run.data(), run.size());
            Prob p = EvenProb;
            uint64_t decisions = 0;
            while (!decoder.Failed() && decisions <= CodedDecisionsAtMost(size)) {
                decoder.Bit(p, 0);
                ++decisions;
            }
            EXPECT_TRUE(decoder.Failed()) << size << " bytes carried " << decisions << " decisions";
            EXPECT_LE(decisions, CodedDecisionsAtMost(size));
        }
    }
}

}  // namespace
}  // namespace zulan::replay
