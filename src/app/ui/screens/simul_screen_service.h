#pragma once

#include <memory>

#include <QString>

#include "backend/simul_service.h"

namespace kestrin {

namespace supabase {
class SupabaseClient;
}

// The simul service of a screen: on `client`, or the process-wide client when null, with the
// computer boards in the "games" folder of `documentsFolder` (no computer boards when it is
// empty). Throws when no backend is configured.
std::unique_ptr<SimulService> makeSimulScreenService(supabase::SupabaseClient* client, const QString& documentsFolder);

}  // namespace kestrin
