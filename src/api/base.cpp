/*
 * Anchors the interface in one source file.
 */
#include "api/base.h"

// Defined out of line, so the vtable need not be emitted elsewhere.
TennisAPIClient::~TennisAPIClient() = default;
