#pragma once
// Takes the network away from the calling thread for the rest of its life:
// socket() and connect() fail with EACCES on it and on threads it starts.
// Other threads of the process keep the network. Used by threads that run
// a parser which would otherwise follow addresses found in a page.
#include <string>

// True when the thread is now without the network; false with the reason.
bool DenyNetworkToThisThread(std::string& error);
