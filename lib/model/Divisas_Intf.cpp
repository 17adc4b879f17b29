// The unit's views are declared in the header; this file pins their registrations in the archive.
#include "model/Divisas_Intf.h"
