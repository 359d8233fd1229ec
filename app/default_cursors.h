#pragma once

namespace vemi {

class oapplication;

// Registers the shared cursors with the cursor manager, in this order, each
// not owned by its cursor object: "DEFAULT", "MOVE", "MOVE_WE", "MOVE_NS"
// (system shapes), "CROSS" 1251, "POINT" 1252, "LUT" 1350, "ROTATE" 1351,
// "ZOOM" 1352, "VSLIDER" 1383, "NONE" 1353, "TREE_COLLAPSE" 1384,
// "TREE_EXPAND" 1410, "TREE_ITEM_OVER" 1409 (cursor resources).  A cursor's
// handle is the platform::cursor the application keeps; a resource that does
// not load gives a null handle.  GUI thread, with the platform application.
void load_cursors(oapplication& app);

} // namespace vemi
