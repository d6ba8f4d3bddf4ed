#pragma once
// Sets or unsets an environment variable while it lives, then puts back what
// was there.
#include <stdlib.h>

#include <string>

namespace testkit {

class ScopedEnv {
public:
    // Sets the variable to value.
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name) { setenv(name, value.c_str(), 1); }
    // Unsets the variable.
    explicit ScopedEnv(const char* name) : name_(name) {
        if (const char* old = getenv(name)) {
            had_ = true;
            old_ = old;
        }
        unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

}  // namespace testkit
