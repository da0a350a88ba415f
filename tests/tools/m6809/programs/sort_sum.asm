* Bubble sort of 16 bytes, then a 16-bit sum, an 8x8 multiply table sum and a checksum made
* through subroutine calls with pushes and pulls.
* Expected results:
*   $0100-$010F  the sorted bytes: 00 03 11 22 3C 42 55 5A 77 7F 80 99 A5 C8 E1 FF
*   $0110-$0111  sum of the 16 bytes, 16-bit: $06BF
*   $0112-$0113  sum of i*j for i,j in 1..8: 1296 = $0510
*   $0114-$0115  checksum (see CHECK) over $0100-$0113: $C168
RESULT  EQU $0100
STACK   EQU $0800

        ORG $C000
START   LDS #STACK
        LDX #DATA
        LDY #RESULT
        LDB #16
.copy   LDA ,X+
        STA ,Y+
        DECB
        BNE .copy
* bubble sort RESULT[0..15], unsigned; the pass count lives at $00F0, the pair count on the stack
SORT    LDA #15
        STA <$F0
.outer  LDA <$F0
        PSHS A
        LDX #RESULT
.inner  LDA ,X
        CMPA 1,X
        BLS .noswap
        LDU ,X                  ; swap the pair through a 16-bit load
        EXG U,D
        EXG A,B
        STD ,X
.noswap LEAX 1,X
        DEC ,S
        BNE .inner
        LEAS 1,S
        DEC <$F0
        BNE .outer
* 16-bit sum of the sorted bytes
SUM     LDX #RESULT
        LDD #0
.loop   ADDB ,X+
        ADCA #0
        CMPX #RESULT+16
        BLO .loop
        STD RESULT+16
* multiply table
        LDU #0
        LDA #1
.rows   LDB #1
.cols   PSHS A,B
        MUL
        LEAU D,U
        PULS A,B
        INCB
        CMPB #9
        BNE .cols
        INCA
        CMPA #9
        BNE .rows
        STU RESULT+18
* checksum: for each byte, rotate the running word left and add the byte
        LDX #RESULT
        LDD #$FFFF
.chk    BSR CHECK
        CMPX #RESULT+20
        BNE .chk
        STD RESULT+20
        SWI

* D = (D rotated left by one) + byte at X, X advanced
CHECK   PSHS X
        ASLB
        ROLA
        ADCB #0
        ADDB [,S]
        ADCA #0
        PULS X
        LEAX 1,X
        RTS

DATA    FCB $55,$A5,$00,$FF,$7F,$80,$3C,$C8
        FCB $11,$99,$E1,$22,$42,$5A,$77,$03

        ORG $FFFE
        FDB START
