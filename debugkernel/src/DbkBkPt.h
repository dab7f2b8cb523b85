// The IDE's breakpoint views and their client callbacks (declared here, defined with breakpoints).
#pragma once

namespace dbk {

class DbkBkPt;
class DbkSrcBkPt;
class DbkAddrBkPt;
class DbkRKEvBkPt;
class DbkXEvBkPt;
class DbkBkPtClntOps;
class DbkSrcBkPtClntOps;
class DbkAddrBkPtClntOps;
class DbkXEvBkPtClntOps;

}  // namespace dbk
