#pragma once

namespace services {

// libcurl's global initialisation, once per process, before any handle.
void EnsureCurl();

}  // namespace services
