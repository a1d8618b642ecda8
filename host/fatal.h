// The exception that carries a fatal exit status up to main.
#pragma once

#include <exception>

namespace host {

class FatalExit : public std::exception {
public:
    explicit FatalExit(int status) : status_(status) {}
    int status() const { return status_; }
    const char* what() const noexcept override { return "fatal exit"; }

private:
    int status_;
};

}  // namespace host
