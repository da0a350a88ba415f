* Loop-heavy work for the speed comparison of the two engines (and a differential case): a
* bubble sort of 64 bytes, a 16-bit checksum over 4 KiB, a shift-and-add multiply table and a
* block copy, repeated 40 times. Ends at its SWI.
DATA    EQU $0400
COPY    EQU $1400
        ORG $8000
START   LDS #$4F00
        LDA #$48
        TFR A,DP
        LDA #40
        STA <$F0
ROUND   LDX #DATA               ; fill 64 bytes with a pseudo-random sequence
        LDB <$F0
        LDA #64
FILL    EORB #$5B
        ASLB
        ADCB #$11
        STB ,X+
        DECA
        BNE FILL
        BSR SORT
        BSR CHECKSUM
        STD <$10
        BSR MULTAB
        STD <$12
        BSR BLOCKCOPY
        DEC <$F0
        LBNE ROUND
        SWI

* Bubble sort of DATA[0..63], unsigned, ascending.
SORT    LDB #63
PASS    LDX #DATA
        PSHS B
INNER   LDA ,X
        CMPA 1,X
        BLS NOSWAP
        LDA 1,X
        LDY ,X
        STA ,X
        TFR Y,D
        STA 1,X
NOSWAP  LEAX 1,X
        DECB
        BNE INNER
        PULS B
        DECB
        BNE PASS
        RTS

* 16-bit sum of the 4 KiB from $0000.
CHECKSUM LDX #$0000
        LDD #0
SUM     ADDB ,X+
        ADCA #0
        CMPX #$1000
        BNE SUM
        RTS

* Sum over i, j < 16 of i * j by shifts and adds.
MULTAB  LDU #0
        CLR <$20
OUTER   CLR <$21
IN2     LDA <$20
        LDB <$21
        MUL
        LEAU D,U
        INC <$21
        LDA <$21
        CMPA #16
        BNE IN2
        INC <$20
        LDA <$20
        CMPA #16
        BNE OUTER
        TFR U,D
        RTS

* Copy 1 KiB from DATA to COPY, two bytes at a time.
BLOCKCOPY LDX #DATA
        LDY #COPY
CP      LDD ,X++
        STD ,Y++
        CMPX #DATA+$400
        BNE CP
        RTS

        ORG $FFFE
        FDB START
