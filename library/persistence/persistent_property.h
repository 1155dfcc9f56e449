#pragma once
// Declares the members one persistent variable gives its data model: the property (Name() and
// SetName(value), the write storing the value and then firing the change event, on every write),
// the default-value property NameDefaultValue(), the change event NameChange, and the backing
// field. The model registers the variable with Define in its constructor, in definition order.

#define CORVANE_PERSISTENT_VARIABLE(Type, Name, field, defaultValue) \
public:                                                              \
    Type Name() const {                                              \
        return field;                                                \
    }                                                                \
    void Set##Name(Type value) {                                     \
        Assign(field, Name##Change, std::move(value));               \
    }                                                                \
    Type Name##DefaultValue() const {                                \
        return defaultValue;                                         \
    }                                                                \
    ::corvane::Event<Type> Name##Change;                             \
                                                                     \
private:                                                             \
    Type field = defaultValue;
