/*
 * Builds a screen's simul service, passing no games path for an empty folder, since appending
 * "games" to it would give a path relative to the working directory.
 */
#include "ui/screens/simul_screen_service.h"

#include "app_environment.h"

namespace kestrin {

std::unique_ptr<SimulService> makeSimulScreenService(supabase::SupabaseClient* client, const QString& documentsFolder) {
    std::optional<std::filesystem::path> games;
    if (!documentsFolder.isEmpty()) games = filesystemPath(documentsFolder) / "games";
    return std::make_unique<SimulService>(client ? *client : service_support::processClient(), games);
}

}  // namespace kestrin
