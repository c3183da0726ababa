#include "platform/fake/fake_color_scheme.h"
