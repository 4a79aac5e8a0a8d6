// The program's numbered messages: OPTMSG puts the lines of message -I into
// the message buffer; the caller fills the "$" fields and issues it.
#pragma once

#include <cstdint>

namespace nivro {

// OPTMSG(I): MSGPUT of each line of message -I (1..20). I > 0 is a misuse
// reported through MSGILL("OPTMSG"), -I above 20 one through MSGILL("PSTMSG");
// MSGILL stops the program.
void OPTMSG(std::int32_t i);

}  // namespace nivro
