#pragma once
// The exceptions the windows raise with fixed texts. Their message is what
// the exception box shows.
#include <stdexcept>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that does not read as the number it should be.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A call that is not allowed in the object's present state.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};
