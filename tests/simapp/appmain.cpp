// The application's own entry, built under another name so that the
// simulated-devices build can prepare its devices before it runs.
#define main quorApplicationMain
#include "../../src/main.cpp"
