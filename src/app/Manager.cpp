/*
 * Finds the ResourceManager for other managers by its registry name.
 */
#include "app/Manager.h"

#include "resources/ResourceManager.h"

namespace luagame {

ResourceManager* Manager::ResManager() const {
    return CachedManager<ResourceManager>("ResourceManager");
}

}  // namespace luagame
