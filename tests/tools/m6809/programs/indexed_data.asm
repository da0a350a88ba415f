* Indexed addressing on data in its documented forms: constant offsets of every size,
* accumulator offsets, auto-increment and auto-decrement, indirection, PC-relative data and the
* user stack.
* Expected results:
*   $0100-$0107  TABLE copied backwards with ,X+ and ,-Y: 08 07 06 05 04 03 02 01
*   $0108        B,X with B = 5: $06
*   $0109        A,Y with A = 2: $03
*   $010A-$010B  D,X with D = 6 (word): $0708
*   $010C        [PTR] (extended indirect): $04
*   $010D        [2,U] through PTRS: $08
*   $010E        TABLE+1,PCR: $02
*   $010F        [PTR,PCR]: $04
*   $0110-$0111  word sum over WORDS with ,X++: $AAAA
*   $0112-$0113  the middle word of a PSHU D,X,Y frame read as 2,U: $5678
*   $0114-$0115  U after the matching PULU: $0900
*   $0116        -3,X (5-bit): $06
*   $0117        300,Y (16-bit): $01
*   $0118-$0119  [,X++] then [,--X]: $01 $08
*   $011A        103,X (8-bit): $04
*   $011B        through LEAY >TABLE+2,PCR (16-bit PC-relative): $03
RESULT  EQU $0100

        ORG $E000
START   LDS #$0800
        LDX #TABLE
        LDY #RESULT+8
        LDB #8
.rev    LDA ,X+
        STA ,-Y
        DECB
        BNE .rev
* accumulator offsets
        LDX #TABLE
        LDB #5
        LDA B,X
        STA RESULT+8
        LDY #TABLE
        LDA #2
        LDB A,Y
        STB RESULT+9
        LDD #6
        LDD D,X
        STD RESULT+10
* indirection
        LDA [PTR]
        STA RESULT+12
        LDU #PTRS
        LDA [2,U]
        STA RESULT+13
* PC-relative data
        LDA TABLE+1,PCR
        STA RESULT+14
        LDA [PTR,PCR]
        STA RESULT+15
* word sum with auto-increment by two
        LDX #WORDS
        LDD #0
.sum    ADDD ,X++
        CMPX #WORDS+8
        BNE .sum
        STD RESULT+16
* user stack frame
        LDU #$0900
        LDD #$1234
        LDX #$5678
        LDY #$9ABC
        PSHU D,X,Y
        LDD 2,U
        STD RESULT+18
        PULU D,X,Y
        STU RESULT+20
* 5-bit and 16-bit constant offsets
        LDX #TABLE+8
        LDA -3,X
        STA RESULT+22
        LDY #TABLE-300
        LDA 300,Y
        STA RESULT+23
* indirect auto-increment and auto-decrement through the pointer list
        LDX #PTRS
        LDA [,X++]
        LEAX 2,X
        LDB [,--X]
        STD RESULT+24
* 8-bit offset and a forced 16-bit PC-relative address
        LDX #TABLE-100
        LDA 103,X
        STA RESULT+26
        LEAY >TABLE+2,PCR
        LDA ,Y
        STA RESULT+27
        SWI

TABLE   FCB 1,2,3,4,5,6,7,8
WORDS   FDB $1111,$2222,$3333,$4444
PTR     FDB TABLE+3
PTRS    FDB TABLE,TABLE+7

        ORG $FFFE
        FDB START
