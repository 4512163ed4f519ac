#pragma once

// The fixed texts of the options dialog and the about box, for the resource
// script and for the windows of every toolkit. Windows-1252 bytes: \344 is
// the a with diaeresis.

#define CONFIG_CAPTION "Volarik - config"
#define OK_CAPTION "OK"
#define CANCEL_CAPTION "Cancel"

#define ABOUT_CAPTION "Info"
#define ABOUT_DESCRIPTION "Drive space for Windows 95 and Windows NT 4.0"
#define ABOUT_VERSION "Version 1.11"
#define ABOUT_LICENCE "Darf ohne Einschr\344nkung weitergegeben werden."
#define ABOUT_COPYRIGHT "(c) 2026 the Volarik developers"
#define ABOUT_WHERE "Die aktuelle Version gibt es unter www.volarik.example.org"
