// Resource numbers shared by the resource script and the code (windres reads
// this file too: plain defines only).
#pragma once

#define KLADR_RES_BACKGROUND_PNG 101
#define KLADR_RES_FOLDER_PNG 102
#define KLADR_RES_MANIFEST 1
