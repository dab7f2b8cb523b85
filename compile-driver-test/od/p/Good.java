package p;
class Good {}
