// Which tables the TrueType output holds, in directory order.
#pragma once

// Fills the tags of tbldir and ntbl (10 to 15 entries).
void plan_tbl();
