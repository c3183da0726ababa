// The interface's meta-object lives here, beside the header that declares it.
#include "platform/color_scheme.h"
