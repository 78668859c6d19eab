/*
 * Registers the coin component, whose data is declared in its header.
 */
#include "ui/FlyCoin.h"

#include "platform/scene/ComponentRegistry.h"

AXE_COMPONENT(FlyCoin);
