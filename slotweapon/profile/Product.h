#pragma once

// The product this copy of the framework is compiled for. Each module's build names its product's
// header (SLOTWEAPON_PRODUCT_HEADER); that header names the namespace, the profile and the
// product's own parts, so the framework itself never asks which product it is.

#ifndef SLOTWEAPON_PRODUCT_HEADER
#error "Each weapon module's build names its product header in SLOTWEAPON_PRODUCT_HEADER"
#endif
#include SLOTWEAPON_PRODUCT_HEADER
