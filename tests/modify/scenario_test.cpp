#include "modify_fixture.h"
