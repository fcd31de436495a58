// The game header that the offending runtime header includes.
#pragma once
