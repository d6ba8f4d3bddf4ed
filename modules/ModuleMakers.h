#pragma once
// Every contraption type of the program enters the factory here, in one fixed
// order: the order of the items in each New submenu. The plug-in makers come
// after these, at start-up.

// Registers every static maker with the factory in that order. A maker
// already registered keeps its place, so a second call does nothing (and a
// new factory, after the document ended the old one, gets them all again).
void RegisterModuleMakers();
