* Decimal counting with DAA, shifts and rotates, sign extension, transfers and exchanges, long
* branches, 16-bit compares and the direct page.
* Expected results:
*   $0100        BCD count of 123 increments: $23, with the hundreds in $0101: $01
*   $0102-$0103  a 16-bit shift-and-add multiply 1234 * 56 = 69104 truncated: $0DF0
*   $0104        the flags H N Z V C after ADDA $7F+$01: $2A (H N V)
*   $0105        the flags N Z V C after SUBA $00-$01: $09 (N C)
*   $0106-$0107  SEX of $80 then ABX onto $1000: X = $1080
*   $0108        count of signed values below zero among 8 bytes (BLT/BGE): 3
*   $0109        value found by a long-branch search loop: $42
*   $010A-$010B  Y after EXG/TFR shuffles: $BEEF
*   $010C        direct-page byte incremented through DP = $01: $11
RESULT  EQU $0100
STACK   EQU $0800

        ORG $D000
START   LDS #STACK
* BCD counter: 123 increments of a two-digit counter with carry into hundreds
        CLR RESULT
        CLR RESULT+1
        LDB #123
.bcd    LDA RESULT
        ADDA #1
        DAA
        STA RESULT
        BCC .nocarry
        INC RESULT+1
.nocarry DECB
        BNE .bcd
* 1234 * 56 by shift and add into U
        LDD #1234
        LDX #56
        LDU #0
.mul    PSHS D
        TFR X,D
        LSRB
        TFR D,X
        PULS D
        BCC .noadd
        LEAU D,U
.noadd  ASLB
        ROLA
        CMPX #0
        BNE .mul
        STU RESULT+2
* flags after an overflowing add and a borrowing subtract (E and F masked off)
        LDA #$7F
        ANDCC #$00
        ADDA #$01
        TFR CC,A
        ANDA #$2F
        STA RESULT+4
        LDA #$00
        SUBA #$01
        TFR CC,A
        ANDA #$0F
        STA RESULT+5
* SEX and ABX
        LDB #$80
        SEX
        LDX #$1000
        ABX
        STX RESULT+6
* count negative bytes with signed compares
        LDX #TABLE
        CLR RESULT+8
.sign   LDA ,X+
        CMPA #0
        BGE .pos
        INC RESULT+8
.pos    CMPX #TABLE+8
        BNE .sign
* long-branch search for $42
        LDX #TABLE
.find   LDA ,X+
        CMPA #$42
        LBEQ .found
        CMPX #TABLE+8
        LBNE .find
        CLRA
.found  STA RESULT+9
* exchanges and transfers
        LDX #$BEEF
        LDY #$1234
        EXG X,Y
        TFR Y,U
        EXG U,Y
        STY RESULT+10
* direct page access through DP = $01
        LDA #$01
        TFR A,DP
        SETDP $01
        LDA #$10
        STA <$0C
        INC <$0C
        SETDP $00
        CLRA
        TFR A,DP
        SWI

TABLE   FCB $05,$F0,$42,$80,$7F,$00,$FF,$33

        ORG $FFFE
        FDB START
