#include "engine/log/Log.h"

int main() {
    engine::Log::Info("luagame");
    return 0;
}
