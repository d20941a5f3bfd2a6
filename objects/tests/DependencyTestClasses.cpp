/*
 * Registers TestPoint under its tag, so that stored links can name it.
 */
#include "objects/tests/DependencyTestClasses.h"

MDynClass TestPoint::classTestPoint =
    MDynClass::RegisterTagged("TestPoint", "TSTPNT", 1, 0, &TestPoint::Create, "IVDependency");
