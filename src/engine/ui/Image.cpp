#include "engine/ui/Image.h"

#include <algorithm>

namespace engine {

void Image::SetFillAmount(float amount) {
    fill_amount_ = amount > 0 ? std::min(amount, 1.0f) : 0.0f;
}

}  // namespace engine
