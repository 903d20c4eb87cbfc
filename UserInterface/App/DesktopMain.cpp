// The desktop program's entry point.
#include "App/AppDelegate.h"

#include <chrono>

int main(int argc, char** argv)
{
    const auto launched = std::chrono::steady_clock::now();
    AppDelegate delegate(argc, argv, launched);
    return delegate.Run();
}
