// CHostError: an error that ends a host command with the exit status 2; its text goes to
// stderr as it stands.
#pragma once

#include <stdexcept>

class CHostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
