#pragma once

namespace start {

// Builds every long-lived object, wires them and runs the event loop.
// Returns the event loop's exit code.
int main(int argc, char *argv[]);

} // namespace start
