#include "extraction/settings.hpp"

SfxSettings g_settings;

void WipeSecret(void* data, uint32_t size) {
    volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
    for (uint32_t i = 0; i < size; ++i) p[i] = 0;
}
