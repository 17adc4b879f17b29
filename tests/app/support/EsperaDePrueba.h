#pragma once
// How long a test waits for what it waits on (a child's line or its end, a window that must come,
// a read that must finish): far beyond what any of it needs on a machine whose every processor
// is busy building another copy of the program, so that only a hang reaches it.
inline constexpr int kSegundosHastaUnCuelgue = 240;
