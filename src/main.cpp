/*
 * Passes the command line to start::main() and returns its exit code.
 */
#include "start.h"

int main(int argc, char *argv[])
{
    return start::main(argc, argv);
}
