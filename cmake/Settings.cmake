# Build settings of the phone services, in one place. Each becomes a definition in
# the generated header "BuildSettings.h".
set(ISLE_ANALYTICS_APP_ID "7F3A9C21D84E4B6A9E05C3D1F2A7B849" CACHE STRING "Analytics application id (32 upper-case hex digits)")
set(ISLE_ANALYTICS_CHANNEL "desktop" CACHE STRING "Analytics channel")
set(ISLE_NATIVE_UTIL_CLASS "com.islepavers.util.TavvikUtil" CACHE STRING "Fully qualified name of the native utility class")
# Video ad slot codes: nine-digit strings, all different.
set(ISLE_AD_SLOT_ANDROID_FULLSCREEN "946120301" CACHE STRING "")
set(ISLE_AD_SLOT_ANDROID_DRAW       "946120302" CACHE STRING "")
set(ISLE_AD_SLOT_ANDROID_SKILL      "946120303" CACHE STRING "")
set(ISLE_AD_SLOT_ANDROID_REVIVE     "946120304" CACHE STRING "")
set(ISLE_AD_SLOT_ANDROID_TREBLE     "946120305" CACHE STRING "")
set(ISLE_AD_SLOT_OTHER_FULLSCREEN   "946120401" CACHE STRING "")
set(ISLE_AD_SLOT_OTHER_DRAW         "946120402" CACHE STRING "")
set(ISLE_AD_SLOT_OTHER_SKILL        "946120403" CACHE STRING "")
set(ISLE_AD_SLOT_OTHER_REVIVE       "946120404" CACHE STRING "")
set(ISLE_AD_SLOT_OTHER_TREBLE       "946120405" CACHE STRING "")
set(ISLE_BOOT_SCENE "Boot" CACHE STRING "Name of the boot scene, first in the build list")
