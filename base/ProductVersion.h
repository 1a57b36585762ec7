#pragma once
// The product's version and the names its programs carry in their version resources. Only
// preprocessor definitions, so that the resource scripts of the three programs and C++ code share
// this one place.

#define PICSHOW_VERSION_MAJOR 1
#define PICSHOW_VERSION_MINOR 0
#define PICSHOW_VERSION_PATCH 0

#define PICSHOW_STRINGIFY_(x) #x
#define PICSHOW_STRINGIFY(x) PICSHOW_STRINGIFY_(x)
// "1.0.0"
#define PICSHOW_VERSION_TEXT                                                    \
  PICSHOW_STRINGIFY(PICSHOW_VERSION_MAJOR) "." PICSHOW_STRINGIFY(PICSHOW_VERSION_MINOR) "." \
  PICSHOW_STRINGIFY(PICSHOW_VERSION_PATCH)

#define PICSHOW_PRODUCT_NAME "PicShow"

// The engine's mark: the internal name that only the screensaver engine's version resource
// carries (the installer's is "Setup", the builder's "picpack"). The builder checks an engine it
// is given for it.
#define PICSHOW_ENGINE_INTERNAL_NAME "PicShow"
#define PICSHOW_ENGINE_ORIGINAL_FILENAME "PicShow.scr"
// The installer's internal name, by which a setup file cut short is still known as one.
#define PICSHOW_SETUP_INTERNAL_NAME "Setup"
