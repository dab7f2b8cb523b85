; Code compiled against older versions of Lib and Shape, and naming a class that is gone.
.class public LinkCaller
.super java/lang/Object

.method public <init>()V
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

; getstatic of a field that is an instance field now
.method public static staticCount()I
    .limit stack 1
    getstatic Lib/count I
    ireturn
.end method

; invokevirtual of a method that is static now
.method public static callTwice(LLib;)I
    .limit stack 2
    aload_0
    iconst_3
    invokevirtual Lib/twice(I)I
    ireturn
.end method

; putfield of another class's final field
.method public static storeLimit(LLib;)V
    .limit stack 2
    aload_0
    iconst_5
    putfield Lib/limit I
    return
.end method

; new of a class that is abstract now
.method public static make()Ljava/lang/Object;
    .limit stack 2
    new Shape
    dup
    invokespecial Shape/<init>()V
    areturn
.end method

; checkcast against a class that is gone
.method public static cast(Ljava/lang/Object;)Ljava/lang/Object;
    .limit stack 1
    aload_0
    checkcast Gone
    areturn
.end method

; a long static read through its site
.method public static wide()J
    .limit stack 2
    getstatic Lib/wide J
    lreturn
.end method
