#pragma once
// Moments of a run that a recording or a replay compares: the game says when a round has ended.
namespace zulan {

class RunObserver {
public:
    virtual void RoundEnded() = 0;

protected:
    ~RunObserver() = default;
};

}  // namespace zulan
