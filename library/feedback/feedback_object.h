#pragma once
// Only objects marked IFeedbackObject may ask for feedback; a filter may veto them by id.

namespace corvane::feedback {

class IFeedbackObject {
public:
    virtual ~IFeedbackObject() = default;
};

class IFeedbackFilter {
public:
    virtual ~IFeedbackFilter() = default;
    virtual bool ShouldApply(IFeedbackObject* invoker, int id) = 0;
};

}  // namespace corvane::feedback
