// The unit's views are declared in the header; this file pins their registrations in the archive.
#include "model/Nomina_Intf.h"
