* The second bank of rc_control.asm ($6000-$7FFF of this image): other code at $6000, other data
* at $6100 and a routine of its own at $6200.
        ORG $6000
BANKED1 LDA #$02
        RTS
        ORG $6100
        FCB $55,$66,$77,$88
        ORG $6200
BANKSUB LDX #$6100
        CLRA
        LDB #4
SUM     ADDA ,X+
        DECB
        BNE SUM
        LDB $6103
        RTS
