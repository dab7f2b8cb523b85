package p;
class Bad {
