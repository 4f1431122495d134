#pragma once

// The transfer service as the rest of the application sees it: the received
// files store, the TLS identity and the receiving server with its streams.
#include "app/transfer/received_files.h"
#include "app/transfer/received_transfer.h"
#include "app/transfer/tls_identity.h"
#include "app/transfer/transfer_events.h"
#include "app/transfer/transfer_server.h"
#include "app/transfer/upload_sessions.h"
