#pragma once

#include "app/home/home_services.h"

namespace quaylet::detail {

class QuayletHomeState;

// Wraps the services that call paired devices, so that every call tells the
// home state whether the device presented the certificate recorded for it: a
// failure for another certificate marks the device (its row says so), a call
// that succeeds clears the mark, any other failure leaves it as it is.
void watchCertificates(HomeServices &services, QuayletHomeState &state);

} // namespace quaylet::detail
