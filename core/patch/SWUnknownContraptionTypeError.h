#pragma once
// Raised when a document or clipboard text names a contraption type that has
// no maker. Copies share the one type-name string.
#include <exception>
#include <memory>
#include <string>
#include <string_view>

class SWUnknownContraptionTypeError : public std::exception {
public:
    explicit SWUnknownContraptionTypeError(std::string_view typeName)
        : typeName_(std::make_shared<const std::string>(typeName)) {}

    const std::string& GetTypeName() const noexcept { return *typeName_; }
    const char* what() const noexcept override { return typeName_->c_str(); }

private:
    std::shared_ptr<const std::string> typeName_;
};
