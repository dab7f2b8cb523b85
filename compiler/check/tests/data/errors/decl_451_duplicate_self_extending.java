class B extends B {} // error 362
class B extends B {} // error 451
