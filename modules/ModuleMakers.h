#pragma once
// Every contraption type of the program enters the factory here, in one fixed
// order: the order of the items in each New submenu. The plug-in makers come
// after these, at start-up.

// Registers every static maker, once; a second call does nothing.
void RegisterModuleMakers();
