// The menu resource MRX3270.
#pragma once

#include "platform/menu_template.h"

const plat::MenuTemplate& MainMenuTemplate();
