// The unit's views are declared in the header; this file pins their registrations in the archive.
#include "model/LeyendasFiscales_Intf.h"
