// The part of the test plug-in that throws: a C++ exception out of a plug-in
// call, as plug-ins written in C++ let one escape.
#include <stdexcept>

extern "C" void testvst_throw(const char* what) { throw std::runtime_error(what); }
